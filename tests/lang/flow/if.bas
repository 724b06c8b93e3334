' IF with ELSIF chains, ELSE, END IF and ENDIF, the single-line IF, and the truth of values.
for k = 1 to 4
  if k = 1 then
    print "one"
  elseif k = 2 then
    print "two"
  else if k = 3 then
    print "three"
  else
    print "many"
  end if
  print " "
next
print "\n"
' expect: one two three many 
x = 0
if x then
  print "never\n"
endif
print "after\n"
' expect: after
if 1 then
  print "first\n"
elsif 1 then
  print "never\n"
else
  print "never\n"
end if
' expect: first
if 0 then
  print "never\n"
elif 0 then
  print "never\n"
end if
print "none taken\n"
' expect: none taken
if 0 then print "never\n"
print "skipped exactly one\n"
' expect: skipped exactly one
if 1 then print "single\n"
' expect: single
' truth: undef, the empty string and 0 are false; the string 0, a NaN-free non-zero double and -1 true
data[1] = undef
data[2] = ""
data[3] = "0"
data[4] = 0.0
data[5] = 0.25
data[6] = -1
data[7] = 0
for k = 1 to 7
  if data[k] then
    print "T"
  else
    print "F"
  end if
next
print "\n"
' expect: FFTFTTF
