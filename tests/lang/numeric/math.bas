' The mathematical family: results normalised to longs when integral, domain errors undef by
' default, raising error 3 under "raisematherror" bit 1 and error 4 for undef under bit 2.
print sin(0), " ", cos(0), " ", exp(0), " ", sin(1), "\n"
' expect: 0 1 1 8.414710e-01
print tan(0), " ", atan(1) * 4, " ", asin(1) * 2, " ", acos(1), "\n"
' expect: 0 3.141593e+00 3.141593e+00 0
print log(exp(2)), " ", log10(1000), " ", pow(3), " ", rad(180), "\n"
' expect: 2 3 1000 3.141593e+00
print hsin(0), " ", hcos(0), " ", htan(0), " ", hsecant(0), "\n"
' expect: 0 1 0 1
print cotan(1), " ", secant(0), " ", cosecant(1), "\n"
' expect: 6.420926e-01 1 1.188395e+00
print actan(1), " ", asecant(1), " ", acosecant(1), " ", hctan(1), " ", hcosecant(1), "\n"
' expect: 7.853982e-01 0 1.570796e+00 1.313035e+00 8.509181e-01
print sin("0"), " ", cos("0.0"), "\n"
' expect: 0 1
print log(0), " ", log(-1), " ", asin(2), " ", acos(-1.5), " ", sin(undef), "\n"
' expect: undef undef undef undef undef
print cotan(0), "\n"
' expect: inf
on error goto trap
option raisematherror 1
print log(0), "\n"
' expect: error 3
print log10(-1), "\n"
' expect: error 3
print asin(2), "\n"
' expect: error 3
print sqr(-4), "\n"
' expect: error 3
print sin(undef), "\n"
' expect: undef
option raisematherror 2
print sin(undef), "\n"
' expect: error 4
print log(0), "\n"
' expect: undef
option raisematherror 3
print exp(undef), "\n"
' expect: error 4
option raisematherror undef
print log(0), " ", exp(undef), "\n"
' expect: undef undef
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
