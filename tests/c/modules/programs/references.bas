' Variables and array elements are passed to a declared sub by reference, so the module can change
' them; expressions are passed as copies.
declare sub setvar alias "tm_setvar" lib "ovtestmod"
a = 1
setvar a, 42
print a, "\n"
' expect: 42
setvar a + 0, 7
print a, "\n"
' expect: 42
b[3] = 5
setvar b[3], 9
print b[3], "\n"
' expect: 9
sub inner
  local x
  x = 3
  setvar x, 4
  print x, "\n"
end sub
inner
' expect: 4
' a declared sub called from a function, with the function's own locals around it
function f(y)
  setvar y, y * 2
  f = y
end function
print f(21), "\n"
' expect: 42
