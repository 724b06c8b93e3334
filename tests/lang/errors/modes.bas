' ON ERROR RESUME NEXT ignores one error, ON ERROR RESUME label jumps once, ON ERROR GOTO NULL
' disarms, and a second error in a handler that did not re-arm ends the run.
on error resume next
error 9
print "ignored, error = ", error(), "\n"
' expect: ignored, error = 0
on error resume label1
error 10
print "never\n"
label1:
print "at label1, error = ", error(), "\n"
' expect: at label1, error = 0
on error goto h
on error goto null
on error resume next
error 11
print "resume next after goto null, error = ", error(), "\n"
' expect: resume next after goto null, error = 0
on error goto h
error 12
print "never\n"
' expect: handler 12
end
h:
  print "handler ", error(), "\n"
  error 13
  print "never\n"
' expect runtime error &HD line 26
