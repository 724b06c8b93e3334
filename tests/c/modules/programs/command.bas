' DECLARE COMMAND: the module function gets the interpreter and evaluates the arguments itself;
' its error codes above 132 belong to it.
declare command counted alias "tm_command" lib "ovtestmod"
print counted(1, 2, 3), "\n"
' expect: 306
print counted(), "\n"
' expect: 0
v = 10
print counted(v, v * 2), "\n"
' expect: 230
on error goto h
print counted(-1), "\n"
print "not reached\n"
h:
print "error ", error(), "\n"
' expect: error 140
' the arguments are evaluated in the caller's frame, where its locals are
sub withlocals
  local x
  x = 5
  print counted(x, 1), "\n"
end sub
withlocals
' expect: 206
