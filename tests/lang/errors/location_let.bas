' An error in a function called by an assignment's sum is reported where it happened.
function one(x)
  one = x
end function
function fails(x)
  error x
end function
s = 0
for i = 1 to 3
  s = one(i) + fails(22 + i - i)
next i
' expect runtime error &H16 line 6
