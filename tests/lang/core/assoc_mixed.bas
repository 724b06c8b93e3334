' Keyed reads and writes mixed at random with every other way of changing the same array: writes
' to its elements by index, SWAP, UNDEF, a write into a key slot while a keyed read runs on the
' right side, the letter-case option, appends to keys, writes through references, reads by index,
' growing the array downwards. Each keyed access must find the first pair with its key, as a scan would.
seed = 12345
function rnd2(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  rnd2 = seed % n
end function
function key(n)
  local t
  t = rnd2(4)
  if t = 0 then
    key = "k" & n
  elsif t = 1 then
    key = n
  elsif t = 2 then
    key = n + 0.5
  else
    key = "K" & n
  end if
end function
for i = 1 to 30
  h{"k" & i} = i
next i
total = 0
for st = 1 to 20000
  op = rnd2(15)
  n = rnd2(40)
  kk = key(n)
  j = rnd2(ubound(h) + 1)
  j2 = rnd2(ubound(h) + 1)
  e = 2 * rnd2(ubound(h) \ 2)
  if op < 5 then
    total = total + len(h{kk} & "") + 1
  elsif op = 5 then
    h{kk} = st
  elsif op = 6 then
    h[j] = kk
  elsif op = 7 then
    swap h[j], h[j2]
  elsif op = 8 then
    undef h[e]
  elsif op = 9 then
    h[e] = h{kk}
  elsif op = 10 then
    if rnd2(2) = 0 then
      option compare ovcaseinsensitive
    else
      option compare ovcasesensitive
    end if
  elsif op = 11 then
    h[e] &= "x"
  elsif op = 12 then
    ref r = h[e]
    r = kk
    undef r
  elsif op = 13 then
    total = total + len(h[j] & "")
  else
    z = h[lbound(h) - 1]
  end if
  if ubound(h) - lbound(h) > 400 then
    undef h
    for i = 1 to 30
      h{"k" & i} = i
    next i
  end if
next st
print total, " ", lbound(h), " ", ubound(h), "\n"
' expect: 19853 -20 243
