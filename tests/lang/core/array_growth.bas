' An array filled one index past its end at a time, by numbers and by strings, keeps every
' element through the growths in its block and the moves to bigger ones, also after a growth
' towards lower indices.
for i = 1 to 300
  if i % 3 = 0 then
    a[i] = "s" & i
  else
    a[i] = i * 2
  end if
  if i = 150 then a[0] = "low"
next i
s = 0
t = ""
for i = 1 to 300
  if i % 3 = 0 then
    t = t & a[i]
  else
    s = s + a[i]
  end if
next i
print s, " ", len(t), " ", a[0], " ", a[300], " ", lbound(a), " ", ubound(a), "\n"
' expect: 60000 364 low s300 0 300
