' A module's own error code (above 132) that ends the run is reported with the general message of
' extension errors, filled with the text of the module's "emsgmodu".
declare sub fail alias "tm_fail" lib "ovtestmod"
print "before\n"
' expect: before
fail 133
' expect runtime error &H85 line 6
