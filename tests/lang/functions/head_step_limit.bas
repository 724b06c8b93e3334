' A step limit passed by a function's head ends the run at the call, after the same number of
' steps as any other command (each call is the head, the value and the end: three steps).
' config: head_step_limit.txt
function f(x)
  f = x + 1
end function
s = 0
for i = 1 to 100
  s = f(s)
next i
print s, "\n"
' expect runtime error &H63 line 9
