' ON ERROR GOTO with RESUME NEXT, RESUME and RESUME label, and the values of ERROR and ERROR$ at
' each step.
print error(), "|", error$, "|\n"
' expect: 0|SUCCESS|
on error goto h1
error 5
print "resumed next: ", error(), "\n"
' expect: in h1: 5 The command or sub was called the wrong way
' expect: resumed next: 0
' the handler is disarmed after one error: ON ERROR must run again
on error goto h2
option raisematherror 1
tries = 0
v = 1 / tries
print "retried: ", v, " ", error(), "\n"
option raisematherror 0
' expect: in h2: 0 3
' expect: retried: 5.000000e-01 0
on error goto h3
error 3
print "never\n"
h3back:
print "resumed at label: ", error(), "\n"
' expect: in h3: 3 Division by zero or other calculation error
' expect: resumed at label: 0
print error$(5), "\n"
' expect: The command or sub was called the wrong way
print isundef(error$(200)), isundef(error$(-1)), isundef(error$(undef)), "\n"
' expect: -1-10
error 0
print "error 0 raises nothing ", error(), "\n"
' expect: error 0 raises nothing 0
error undef
print "undef raises nothing\n"
' expect: undef raises nothing
on error goto h4
error "12abc"
' expect: in h4: 12
end
h1:
  print "in h1: ", error(), " ", error$, "\n"
  resume next
h2:
  ' RESUME runs the failing command again once the cause is gone
  print "in h2: ", tries, " ", error(), "\n"
  tries = 2
  resume
h3:
  print "in h3: ", error(), " ", error$(), "\n"
  resume h3back
h4:
  print "in h4: ", error(), "\n"
  end
