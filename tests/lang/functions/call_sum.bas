' A function's value from a variable, and from the sum or difference of calls: numbers of both kinds, operands that
' are no numbers, undef operands, calls that change what the other operand reads, errors.
function one(x)
  one = x
end function
function text(x)
  text = "" & x
end function
function nothing(x)
end function
v = 10
function bump(x)
  v = v + x
  bump = x
end function
function sum1(x)
  sum1 = one(x) + one(2 * x)
end function
function diff(x)
  diff = one(x) - one(0.5)
end function
function strings(x)
  strings = text(x) + one(1)
end function
function undefs(x)
  undefs = nothing(x) + one(1)
end function
function undefs2(x)
  undefs2 = one(1) - nothing(x)
end function
function before(x)
  before = v + bump(x)
end function
function after(x)
  after = bump(x) + v
end function
function mixed(x)
  mixed = s + one(x)
end function
function mixed2(x)
  mixed2 = one(x) - s
end function
function big(x)
  big = one(x) + one(x)
end function
print sum1(3), " ", diff(3), " ", strings(4), "\n"
' expect: 9 2.500000e+00 5
print undefs(1), " ", undefs2(1), "\n"
' expect: undef undef
print before(5), " ", v, " ", after(5), " ", v, "\n"
' expect: 15 15 25 20
s = "12"
print mixed(1), " ", mixed2(1), "\n"
' expect: 13 -11
s = 2
print mixed(1), " ", mixed2(1), "\n"
' expect: 3 -1
print big(9223372036854775807), "\n"
' expect: 1.844674e+19
function same(x)
  same = x
end function
function byref(x)
  byref = x
  x = 0
end function
w = 6
print same(3), " ", same(2.5), " ", same("a"), " ", same(nothing(1)), " ", byref(w), " ", w, "\n"
' expect: 3 2.500000e+00 a undef 6 0
function fails(x)
  error x
end function
function carries(x)
  carries = one(x) + fails(x)
end function
on error goto trap
print carries(21), "\n"
' expect: trapped 21
print "done\n"
' expect: done
end
trap:
  print "trapped ", error(), "\n"
  resume next
