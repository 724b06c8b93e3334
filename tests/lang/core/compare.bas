' Comparisons give -1 or 0. Numbers compare as longs, or as doubles when either is a double; when
' either side is a string both compare as text (numbers by their %ld or %lf text), byte by byte
' with signed bytes; option "compare" bit 0 folds upper-case letters.
print 1 = 1, 1 <> 1, 1 < 2, 2 <= 2, 3 > 2, 2 >= 3, " ", 1 < 1.5, 2.0 = 2, 1.5 > 1, -0.5 < 0, "\n"
' expect: -10-1-1-10 -1-1-1-1
' a long against a double compares as doubles, where maxint rounds to 2^63
print maxint > maxint - 1, " ", minint < maxint, " ", maxint = maxint + 1, " ", maxint - 1 = maxint + 1, "\n"
' expect: -1 -1 -1 -1
' a number against a string compares the texts
print 1 = "1.0", " ", 1 < "1.0", " ", 1 = "1", " ", 1.5 = "1.5", " ", 1.5 = "1.500000", " ", 10 < "9", " ", 2.0 = "2.000000", " ", -3 = "-3", "\n"
' expect: 0 -1 -1 0 -1 -1 -1 -1
print "abc" < "abd", " ", "ab" < "abc", " ", "abc" > "ab", " ", "" < "a", " ", "" = "", " ", "b" > "abc", " ", "10" < "9", "\n"
' expect: -1 -1 -1 -1 -1 -1 -1
' every byte counts, zero bytes too, and bytes are signed
print "a" & chr(0) = "a", " ", "a" & chr(0) > "a", " ", "a" & chr(0) & "b" < "a" & chr(0) & "c", " ", chr(200) < "a", " ", chr(200) > chr(100), "\n"
' expect: 0 -1 -1 -1 0
print "ABC" = "abc", " ", "B" < "a", " ", "[" < "A", " ", "A" <> "a", "\n"
' expect: 0 -1 0 -1
option compare ovcaseinsensitive
print "ABC" = "abc", " ", "B" < "a", " ", "[" < "A", " ", "A" <> "a", " ", "Zebra" > "apple", " ", "ABC" <= "abd", "\n"
' expect: -1 0 -1 0 -1 -1
' only letters fold: other bytes keep their values
print "@" = "`", " ", chr(196) = chr(228), "\n"
' expect: 0 0
' only bit 0 of the option counts
option compare 3
print "A" = "a", " "
option compare 2
print "A" = "a", "\n"
' expect: -1 0
option compare ovcasesensitive
print "ABC" = "abc", "\n"
' expect: 0
' undef operands: equal to undef only, never ordered; both operands are always evaluated
print undef = undef, undef <> undef, undef = 1, undef <> 1, 0 = undef, "" = undef, " ", undef < 1, undef >= 1, 1 > undef, undef <= undef, "\n"
' expect: -100-100 0000
n = 0
function side(v)
  n = n + 1
  side = v
end function
print undef = side(1), " ", side(undef) < side(2), " ", n, "\n"
' expect: 0 0 3
