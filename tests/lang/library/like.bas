' LIKE with jokers, wild cards, captures, the space rule, ~, set changes and error 129.
print "abc" like "a?c", " ", "abc" like "a*c", " ", "abc" like "abc*", " ", "abc" like "A?C", "\n"
' expect: -1 -1 0 0
option compare 1
print "abc" like "A?C", "\n"
' expect: -1
option compare 0
print "file12.txt" like "file#.*", " ", joker(1), " ", joker(2), " ", isundef(joker(3)), "\n"
' expect: -1 12 txt -1
print "a   b" like "a b", " ", "ab" like "a b", " ", "a*b" like "a~*b", " ", "a@b" like "a@b", "\n"
' expect: -1 0 -1 0
print "x&1y" like "x&#y", " ", joker(1), " [", joker(2), "] ", isundef(joker(3)), "\n"
' expect: -1 1 [] -1
print "abc" like "x*", " ", isundef(joker(1)), "\n"
' expect: 0 -1
set joker "&" to "xyz"
print "axb" like "a&b", " ", joker(1), " ", "aqb" like "a&b", " ", isundef(joker(1)), "\n"
' expect: -1 x 0 -1
set wild "&" to "xyz"
print "axyzb" like "a&b", " ", joker(1), "\n"
' expect: -1 xyz
set no joker "&"
print "a&b" like "a&b", " ", "axb" like "a&b", "\n"
' expect: -1 0
on error goto trap
print "abcd" like "abc~", "\n"
' expect: error 129
set joker "a" to "b"
' expect: error 29
set wild undef to "b"
' expect: error 29
print "done\n"
' expect: done
end
trap:
print "error ", error(), "\n"
on error goto trap
resume next
