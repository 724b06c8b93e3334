' GOSUB, RETURN and POP, nested subroutines, and the function-level rule: a GOSUB made by a caller
' cannot be returned from inside a called function, and frames left by a function are dropped.
on error goto trap
gosub first
print "back\n"
' expect: in first
' expect: in second
' expect: back
gosub popper
popped:
print "after popper\n"
' expect: popping
' expect: after popper
function f
  return
end function
gosub callsf
' expect: error 38
' expect: from callsf
print "main again\n"
' expect: main again
function g
  gosub sub1
  g = "g done"
  exit function
sub1:
  print "sub1 in g\n"
  error 7
end function
print g(), "\n"
' expect: sub1 in g
' expect: error 7
function h
  return
end function
print h(), "\n"
' expect: error 38
pop
' expect: error 38
return
' expect: error 38
print "done\n"
' expect: done
end
first:
  print "in first\n"
  gosub second
  return
second:
  print "in second\n"
  return
popper:
  print "popping\n"
  pop
  goto popped
callsf:
  f()
  print "from callsf\n"
  return
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
