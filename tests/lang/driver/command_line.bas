' The arguments after the program file are the program's command line, options included.
' args: a -n b
print command(), "\n"
' expect: a -n b
