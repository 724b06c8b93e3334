' OPTION and OPTION(): names without letter case, undef resetting, strings and doubles stored as
' longs, and the options the interpreter consults ("compare", "raisematherror").
print option("nosuchoption"), "\n"
' expect: undef
option nosuchoption 7
print option("nosuchoption"), " ", option("NoSuchOption"), "\n"
' expect: 7 7
option nosuchoption undef
print option("nosuchoption"), "\n"
' expect: undef
option other "12abc"
print option("other"), "\n"
' expect: 12
option other 2.9
print option("other"), "\n"
' expect: 2
print option(undef), " ", option("other" & chr(0) & "tail"), "\n"
' expect: undef 2
print "ABC" = "abc", "\n"
' expect: 0
option compare ovcaseinsensitive
print "ABC" = "abc", " ", option("Compare"), " ", option("compare"), "\n"
' expect: -1 1 1
option compare undef
print "ABC" = "abc", "\n"
' expect: 0
' the math-error test creates "raisematherror" with 0 the first time it is consulted
print option("raisematherror"), "\n"
' expect: undef
x = log(0)
print option("raisematherror"), "\n"
' expect: 0
on error goto trap
option raisematherror ovmatherrdiv
print 1 / 0, "\n"
' expect: error 3
print undef + 1, "\n"
' expect: undef
option raisematherror ovmatherrdiv + ovmatherrundef
print undef + 1, "\n"
' expect: error 4
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
