' A key given to conf ends at its first zero byte, for the lookup and for its guard keys.
' config: conf.txt
print conf("name" & chr(0) & ".x"), conf("lists.shown" & chr(0) & "$"), "\n"
' expect: hello3
print conf("lists" & chr(0) & ".hidden")
' expect runtime error &H8 line 5
