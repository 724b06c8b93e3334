' A module that changes the keys of an associative array in its block directly: later lookups
' see the keys where the module left them.
declare sub swapkeys alias "tm_swapkeys" lib "ovtestmod"
for i = 1 to 20
  h{"k" & i} = i
next i
print h{"k1"}, " ", h{"k2"}, " ", ubound(h), "\n"
' expect: 1 2 39
swapkeys h
print h{"k1"}, " ", h{"k2"}, " ", h{"k3"}, " ", ubound(h), "\n"
' expect: 2 1 3 39
