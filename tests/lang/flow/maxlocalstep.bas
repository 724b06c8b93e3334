' "maxlocalstep" counts the commands of each execution level on its own: a call's level counts its
' head, two commands and its end (4, within the limit), and the main level's count goes on after
' the calls, so the main level's fifth command completes before error 99 ends the run.
' config: maxlocalstep4.conf
function f
  print "a"
  print "b"
end function
print f(), "\n"
print f(), "\n"
print "c\n"
print "d\n"
print "never\n"
' expect: abundef
' expect: abundef
' expect: c
' expect: d
' expect runtime error &H63 line 12
