' By-reference arguments read in the called function's expressions: the caller's number, seen
' as it changes, a string or an undef variable behind the reference, and elements indexed by one;
' a reference to such an argument that outlives the caller's variable.
function add(a, b)
  local t
  t = a + b
  add = t
end function
function pick(arr, i)
  pick = arr[i] * 2
end function
function change(a, b)
  b = b + 1
  change = a * 10 + b
end function
x = 2
y = 3
print add(x, y), "\n"
' expect: 5
y = 2.5
print add(x, y), "\n"
' expect: 4.500000e+00
y = "7"
print add(x, y), "\n"
' expect: 9
print add(x, z), " ", isdefined(z), "\n"
' expect: undef 0
q[1] = 4
k = 1
print pick(q, k), "\n"
' expect: 8
x = 1
print change(x, x), " ", x, "\n"
' expect: 22 2
' a reference made in the called function to its by-reference argument outlives the caller's
' local variable it names: the value stays with it, also when the locals are taken again
function keepRef(a)
  ref kept = a
  keepRef = 0
end function
function owner(v)
  local x
  x = v
  call keepRef(x)
  owner = 1
end function
r = owner(41)
print kept + 1, " "
r = owner("s")
print kept, "\n"
' expect: 42 s
