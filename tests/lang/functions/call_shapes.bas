' A variable or a function's value set to the sum of two calls, with each way an argument binds: by
' reference to a local or global variable or to an element, by value from a number or a string,
' arguments missing and extra, more arguments than are read ahead, and errors at the head and
' inside the called function.
function two(a, b)
  a = a + 1
  two = b
end function
function setel(a)
  a = 7
  setel = 1
end function
function args9(a, b, c, d, e, f, g, h, i)
  args9 = a + b + c + d + e + f + g + h + i
end function
function nothing
end function
function count(a, b)
  local t
  t = 100
  if isdefined(b) then t = t + b
  count = t
end function
function bump(x)
  n = n + x
  bump = x
end function
function viaLocal(x)
  local y, t
  y = 5
  t = two(y, x) + two(y, x)
  viaLocal = t * 10 + y
end function
g = 1
n = 0
r = two(g, 10) + two(g, 20)
print r, " ", g, "\n"
' expect: 30 3
arr[2] = 0
r = setel(arr[2]) + 0
print r, " ", arr[2], "\n"
' expect: 1 7
r = two(1, "4") + two(2, 3 * 2)
print r, "\n"
' expect: 10
r = count() + count(1, 2, bump(5))
print r, " ", n, "\n"
' expect: 202 5
r = args9(1, 2, 3, 4, 5, 6, 7, 8, 9) + args9(1, 1, 1, 1, 1, 1, 1, 1, 1)
print r, "\n"
' expect: 54
print viaLocal(1), "\n"
' expect: 27
' locals given back by one call and taken by the next: missing arguments and locals start
' undef, a number of the other kind or a string takes a slot that held a number
function keep(a, b)
  local t
  print isdefined(b), ",", isdefined(t), " "
  t = 5
  b = 1.5
  keep = a
end function
r = keep(1, 2) + keep(2.5, 3)
print r, "\n"
' expect: -1,0 -1,0 3.500000e+00
r = keep(1) + keep(2, g)
print r, " ", g, "\n"
' expect: 0,0 -1,0 3 1.500000e+00
r = keep("4", 1) + keep(2.5)
print r, "\n"
' expect: -1,0 0,0 6.500000e+00
' references given back with the locals and bound again, to another variable or to a number;
' the variables they named hold their own values afterwards
function setit(a, v)
  a = v
  setit = 0
end function
x = 1
y = 2
r = setit(x, 10) + setit(y, 20)
print x, " ", y, "\n"
' expect: 10 20
r = setit(x, 30) + setit(5, 1)
x = "text"
y = 4.5
r = setit(y, 3) + 0
print x, " ", y, "\n"
' expect: text 3
' one indirect call naming another function each time, in an expression
function add1(x)
  x = x + 1
  add1 = x
end function
function dbl(x)
  dbl = x * 2
end function
q = 5
for k = 1 to 4
  if k % 2 = 1 then
    p = address(add1())
  else
    p = address(dbl())
  end if
  print icall(p, q) * 10, " "
next k
print q, "\n"
' expect: 60 120 70 140 7
' an indirect call whose argument calls another function through the same indirect call
function fb(n)
  fb = n * 100
end function
function fa(n, m)
  local x
  x = 7
  fa = x + n * 10 + m
end function
function probe(n, d)
  if d then
    probe = dispatch(address(fb()), n, 0)
  else
    probe = 0
  end if
end function
function dispatch(p, n, d)
  dispatch = icall(p, n, probe(n, d))
end function
print dispatch(address(fa()), 2, 1), "\n"
' expect: 227
' products of calls and numbers: a long product, one too large for a long, a string operand,
' an undef operand
function fact(n)
  if n <= 1 then
    fact = 1
  else
    fact = n * fact(n - 1)
  end if
end function
r = fact(20) * 1
print r, " ", fact(21), "\n"
' expect: 2432902008176640000 5.109094e+19
r = two(1, "3") * two(1, 2.5)
print r, " ", two(1, 1) * nothing(), "\n"
' expect: 7.500000e+00 undef
function deep(k)
  if k = 0 then
    deep = 0
  else
    deep = deep(k - 1) + 1
  end if
end function
print deep(500), "\n"
' expect: 500
function inner(x)
  on error goto handled
  error x
  inner = 1
  exit function
handled:
  inner = -x
  resume done
done:
end function
function fails(x)
  error x
end function
r = inner(3) + inner(4)
print r, "\n"
' expect: -7
on error goto trap
r = fails(21) + inner(1)
print r, "\n"
' expect: trapped 21
' expect: -7
on error goto trap
r = inner(2) + fails(22)
' expect: trapped 22
on error goto trap
r = two(fails(23), 1) + 1
' expect: trapped 23
' the second call's head fails after the first call ran; its argument passed by reference
' keeps what the first call gave it
g = 1
on error goto trap
r = two(g, 1) + two(g, fails(24))
print g, "\n"
' expect: trapped 24
' expect: 2
' a recursion of sums of calls without end stops at the level budget
function down(n)
  g = n
  down = down(n + 1) + 1
end function
on error goto trap
r = down(1) + 0
' expect: trapped 98
print g, "\n"
' expect: 30000
print "done\n"
' expect: done
end
trap:
  print "trapped ", error(), "\n"
  resume next
