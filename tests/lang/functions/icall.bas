' Function addresses and indirect calls: ADDRESS gives the head of a function without calling it;
' ICALL and the ICALL function pass variables by reference; bad addresses raise 97.
function twice(v)
  v = v * 2
  twice = v
end function
sub greet(who)
  print "hello ", who, "\n"
end sub
a = address(twice())
print isinteger(a), "\n"
' expect: -1
x = 4
print icall(a, x), " ", x, "\n"
' expect: 8 8
icall a, x
print x, "\n"
' expect: 16
icall address(greet()), "world"
' expect: hello world
print icall(a, 5) + icall(a, 1), "\n"
' expect: 12
on error goto trap
icall 1
' expect: error 97
icall 0
' expect: error 97
icall -3
' expect: error 97
icall maxint
' expect: error 97
print icall(a + 1, x), "\n"
' expect: error 97
print icall("nonsense"), "\n"
' expect: error 97
print address(5), "\n"
' expect: error 39
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
