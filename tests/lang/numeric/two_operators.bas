' An operator over a constant or variable and the value of another operator over two of them,
' run in a loop: long results exactly, overflow into reals, a zero divisor, strings and reals as
' the operators give them.
big = 9223372036854775807
small = -9223372036854775807 - 1
z = 0
s = "7"
for i = 25 to 27
  print 65 + i % 26, " ", i % 26 + 65, " ", big - i \ 26, " ", 1 + i / 2, " ", i % 2 = 0, " ", s + i * 1, "\n"
next i
' expect: 90 90 9223372036854775807 1.350000e+01 0 32
' expect: 65 65 9223372036854775806 14 -1 33
' expect: 66 66 9223372036854775806 1.450000e+01 0 34
for i = 1 to 2
  print big + i * 1, " ", small - i % 26, " ", small + i * 1, " ", 2 * i % z, " ", i \ z - 1, " ", 3 ^ i + 1, "\n"
next i
' expect: 9.223372e+18 -9.223372e+18 -9223372036854775807 undef undef 4
' expect: 9.223372e+18 -9.223372e+18 -9223372036854775806 undef undef 10
m = -1
for i = 1 to 2
  print small \ m + 0, " ", small / m + 0, " ", 0 - small \ i, " ", i * 6 / 4, " ", -7 \ i, " ", 7 \ -i - 0, "\n"
next i
' expect: 9.223372e+18 9.223372e+18 9.223372e+18 1.500000e+00 -7 -7
' expect: 9.223372e+18 9.223372e+18 4611686018427387904 3 -3 -3
on error goto trap
option raisematherror ovmatherrdiv
for i = 1 to 2
  print 1 + i % z, "\n"
next i
' expect: error 3
' expect: error 3
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
