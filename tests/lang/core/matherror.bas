' Undefined operands and division by zero give undef, unless option "raisematherror" asks for
' error 3 (bit value 1, division), error 4 (bit value 2, undef operand of arithmetic) or
' error 4 for comparisons (bit value 4).
print ovmatherrdiv, ovmatherrundef, ovmatherrundefcompare, "\n"
' expect: 124
print undef + 1, " ", 1 - undef, " ", undef * 2, " ", 4 / undef, " ", undef \ 2, " ", undef % 2, "\n"
' expect: undef undef undef undef undef undef
print -undef, " ", +undef, " ", not undef, " ", undef and 1, " ", 1 or undef, " ", undef xor 0, "\n"
' expect: undef undef undef undef undef undef
print 1 / 0, " ", 1.5 / 0, " ", 1 / 0.0, " ", 1 \ 0, " ", 1.5 \ 0.0, " ", 1 % 0, " ", 5 % 0.5, "\n"
' expect: undef undef undef undef undef undef undef
print undef ^ 2, " ", 2 ^ undef, " ", 0 ^ 0, " [", undef & "x", "]\n"
' expect: undef undef undef [x]
' an undef first operand stops the operator before the second operand is evaluated
n = 0
function side(v)
  n = n + 1
  side = v
end function
x = undef + side(1)
x = side(undef) * side(2)
x = side(1) - undef
print n, "\n"
' expect: 2
on error goto trap
option raisematherror ovmatherrdiv
x = 1 / 0
' expect: error 3
x = 1.5 / 0.0
' expect: error 3
x = 1 \ 0
' expect: error 3
x = 2.5 \ 0
' expect: error 3
x = 7 % 0
' expect: error 3
x = 7 % 0.5
' expect: error 3
print undef + 1, " ", undef / 0, " ", 0 ^ 0, " ", 0 ^ -1, "\n"
' expect: undef undef undef 0
' an error ends PRINT; what was printed stays printed
print "a", 1 / 0, "b"
' expect-part: a
' expect: error 3
option raisematherror ovmatherrundef
x = undef + 1
' expect: error 4
x = 1 * undef
' expect: error 4
x = -undef
' expect: error 4
x = not undef
' expect: error 4
x = undef or 1
' expect: error 4
x = 1 % undef
' expect: error 4
print undef ^ 2, " ", undef = 1, " ", undef < 1, " ", 1 / 0, " [", undef & "", "]\n"
' expect: undef 0 0 undef []
option raisematherror ovmatherrundefcompare
x = undef = 1
' expect: error 4
x = 1 < undef
' expect: error 4
x = undef = undef
' expect: error 4
x = undef <> undef
' expect: error 4
print undef + 1, " ", 1 / 0, " ", 1 = 1, "\n"
' expect: undef undef -1
option raisematherror ovmatherrdiv + ovmatherrundef + ovmatherrundefcompare
x = 5 \ 0
' expect: error 3
x = undef - 1
' expect: error 4
x = 2 >= undef
' expect: error 4
print undef ^ 2, "\n"
' expect: undef
' each bit acts alone
option raisematherror ovmatherrundef + ovmatherrundefcompare
print 1 / 0, " ", 1 \ 0, "\n"
' expect: undef undef
option raisematherror 0
print undef + 1, " ", 1 / 0, " ", undef = undef, "\n"
' expect: undef undef -1
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
