' ABS, SGN, SQR, FIX, INT, FRAC, ROUND, ODD, EVEN and VAL as a table of argument and printed result.
sub row(what, v)
  print what, " = ", v, "\n"
end sub
row "abs(-5)", abs(-5)
' expect: abs(-5) = 5
row "abs(-2.5)", abs(-2.5)
' expect: abs(-2.5) = 2.500000e+00
row "abs(-3.0)", abs(-3.0)
' expect: abs(-3.0) = 3
row "abs(minint)", abs(minint)
' expect: abs(minint) = 9.223372e+18
row "abs(maxint)", abs(maxint)
' expect: abs(maxint) = 9223372036854775807
row "abs(\"-7\")", abs("-7")
' expect: abs("-7") = 7
row "sgn(-0.5)", sgn(-0.5)
' expect: sgn(-0.5) = -1
row "sgn(0.0)", sgn(0.0)
' expect: sgn(0.0) = 0
row "sgn(12)", sgn(12)
' expect: sgn(12) = 1
row "sqr(16)", sqr(16)
' expect: sqr(16) = 4
row "sqr(15)", sqr(15)
' expect: sqr(15) = 3.872983e+00
row "sqr(2.25)", sqr(2.25)
' expect: sqr(2.25) = 1.500000e+00
row "sqr(16.0)", sqr(16.0)
' expect: sqr(16.0) = 4
row "sqr(-4)", sqr(-4)
' expect: sqr(-4) = undef
row "fix(-2.7)", fix(-2.7)
' expect: fix(-2.7) = -2
row "fix(2.7)", fix(2.7)
' expect: fix(2.7) = 2
row "int(-2.7)", int(-2.7)
' expect: int(-2.7) = -3
row "cint(2.7)", cint(2.7)
' expect: cint(2.7) = 2
row "int(1e300)", int(1e300)
' expect: int(1e300) = 1.000000e+300
row "frac(2.75)", frac(2.75)
' expect: frac(2.75) = 7.500000e-01
row "frac(-2.5)", frac(-2.5)
' expect: frac(-2.5) = -5.000000e-01
row "frac(3)", frac(3)
' expect: frac(3) = 0.000000e+00
row "round(2.5)", round(2.5)
' expect: round(2.5) = 3
row "round(-2.5)", round(-2.5)
' expect: round(-2.5) = -2
row "round(3.14159, 2)", round(3.14159, 2)
' expect: round(3.14159, 2) = 3.140000e+00
row "round(3.14159, -1)", round(3.14159, -1)
' expect: round(3.14159, -1) = 3
row "round(7, 3)", round(7, 3)
' expect: round(7, 3) = 7
row "round(undef, 2)", round(undef, 2)
' expect: round(undef, 2) = undef
row "odd(3)", odd(3)
' expect: odd(3) = -1
row "even(3)", even(3)
' expect: even(3) = 0
row "odd(\"4\")", odd("4")
' expect: odd("4") = 0
row "even(-2)", even(-2)
' expect: even(-2) = -1
row "val(\"12\")", val("12")
' expect: val("12") = 12
row "val(\"12.5\")", val("12.5")
' expect: val("12.5") = 1.250000e+01
row "val(\"1e3\")", val("1e3")
' expect: val("1e3") = 1000
row "val(\" -4x\")", val(" -4x")
' expect: val(" -4x") = -4
row "val(7)", val(7)
' expect: val(7) = 7
row "val(undef)", val(undef)
' expect: val(undef) = undef
