' Each call starts with empty locals, also when an earlier call of the same shape left values,
' references or arrays in its own; numeric arguments and function values keep their type.
function leave(flag, n)
  local kept, arr
  if flag then
    kept = n
    arr[2] = n
  end if
  leave = kept & ":" & arr[2] & ":" & isdefined(kept)
end function
print leave(1, 5), " ", leave(0, 6), " ", leave(1, 7.5), "\n"
' expect: 5:5:-1 ::0 7.500000:7.500000:-1
sub bump(x)
  x = x + 1
end sub
function deep(n, total)
  if n = 0 then
    deep = total
    exit function
  end if
  bump total
  deep = deep(n - 1, total) + 0
end function
t = 10
print deep(20, t), " ", t, "\n"
' expect: 30 30
function half(n)
  half = n / 2
end function
function twice(n)
  twice = n * 2
end function
print half(3), " ", twice(2), " ", half(4 - 0.5), " ", twice(2 + 1), "\n"
' expect: 1.500000e+00 4 1.750000e+00 6
' A FOR limit computed by a function that runs FOR loops of its own, and a loop variable that
' is a local passed on by reference.
function limit(n)
  local s, j, k
  s = 0
  for j = 1 to n
    for k = 1 to 2
      s = s + 1
    next k
  next j
  limit = s
end function
count = 0
for i = 1 to limit(2)
  count = count + i
next i
print count, " ", i, "\n"
' expect: 10 5
function steps(n)
  local m
  for m = 1 to n
    bump m
  next m
  steps = m
end function
print steps(6), " ", steps(1), "\n"
' expect: 7 3
