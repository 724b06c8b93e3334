' A module calls a BASIC function through the hook table; the argument is passed by value and
' the caller's state is untouched afterwards.
declare sub callback alias "tm_callback" lib "ovtestmod"
function twice(n)
  twice = n * 2
  n = 0
end function
function greet(who)
  local x
  x = "hello "
  greet = x & who
end function
v = 21
print callback(address(twice()), v), "\n"
' expect: 42
print v, "\n"
' expect: 21
print callback(address(greet()), "there"), "\n"
' expect: hello there
for i = 1 to 3
  s = s & callback(address(twice()), i)
next i
print s, "\n"
' expect: 246
