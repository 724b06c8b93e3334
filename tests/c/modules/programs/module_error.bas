' A module's own error code (above 132) that ends the run is reported with the general message of
' extension errors, filled with the text of the module's "emsgmodu"; trapped, ERROR$ gives that
' text. A code above 132 that the program raises itself has no module text.
declare sub fail alias "tm_fail" lib "ovtestmod"
print "before\n"
' expect: before
on error goto module_trap
fail 140
print "never\n"
module_trap:
print error(), " ", error$, "\n"
' expect: 140 test module failure 140
on error goto own_trap
error 150
own_trap:
print error(), " ", error$, "\n"
' expect: 150 undef
on error goto null
fail 133
' expect runtime error &H85 line 19
