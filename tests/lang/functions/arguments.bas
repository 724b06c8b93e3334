' Arguments: variables and array elements by reference, other expressions by value; surplus
' arguments evaluated and dropped, missing ones undef; results assigned to the function's name.
function bump(a)
  a = a + 1
  bump = a
end function
x = 1
print bump(x), " ", x, "\n"
' expect: 2 2
print bump(x + 0), " ", x, "\n"
' expect: 3 2
arr[3] = 10
print bump(arr[3]), " ", arr[3], "\n"
' expect: 11 11
function none
end function
print none(q[5]), " ", lbound(q), " ", ubound(q), "\n"
' expect: undef 5 5
function two(a, b)
  two = isdefined(b)
end function
print two(1), " ", two(1, 2), "\n"
' expect: 0 -1
function count
  count = 0
end function
n = 0
function side(v)
  n = n + 1
  side = v
end function
print count(side(1), side(2)), " ", n, "\n"
' expect: 0 2
function last
  last = 1
  last = "two"
end function
print last(), "\n"
' expect: two
function early(v)
  early = "early"
  if v then exit function
  early = "late"
end function
print early(1), " ", early(0), "\n"
' expect: early late
sub setit(s)
  s = "set"
  exit sub
  s = "never"
end sub
setit y
print y, "\n"
' expect: set
call setit(z)
print z, "\n"
' expect: set
function inner(v)
  v = v * 2
end function
function outer(w)
  inner w
  outer = w
end function
m = 5
print outer(m), " ", m, "\n"
' expect: 10 10
function locals(p)
  local t
  t = p * 3
  locals = t
end function
t = "global t"
print locals(2), " ", t, "\n"
' expect: 6 global t
