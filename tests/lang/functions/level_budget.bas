' Recursions of several call shapes stopped by the level budget of 30000 levels and trapped: each
' one reaches the same level as the first, a variable passed by reference holds what the first
' level gave it, and a recursion within the budget afterwards gives its right value.
function deep(x, n)
  local t
  t = n
  x = n
  g = n
  deep = deep(t, n + 1) + 1
end function
sub walk(n)
  local k
  k = n * 2
  g = n
  call walk(n + 1)
  if k <> n * 2 then print "lost\n"
end sub
function twice(n)
  g = n
  twice = twice(n + 1) + twice(n + 2)
end function
function plain(n)
  g = n
  plain = plain(n + 1)
end function
function sum(n)
  if n = 0 then
    sum = 0
  else
    sum = n + sum(n - 1)
  end if
end function
p = 0
on error goto trap
x = deep(p, 1)
first = g
print p, " ", first, "\n"
' expect: trapped 98
' expect: 1 30000
q = 0
on error goto trap
x = deep(q, 1)
print q, " ", g = first, "\n"
' expect: trapped 98
' expect: 1 -1
on error goto trap
call walk(1)
print g = first, "\n"
' expect: trapped 98
' expect: -1
on error goto trap
x = twice(1)
print g >= first - 1, "\n"
' expect: trapped 98
' expect: -1
on error goto trap
x = plain(1)
print g = first, "\n"
' expect: trapped 98
' expect: -1
print sum(500), "\n"
' expect: 125250
end
trap:
  print "trapped ", error(), "\n"
  resume next
