' Modules listed under "preload" are loaded once each, in the order of the configuration, when the
' run starts; at the end of the run every module is finalised, and the one whose "keepmodu" asks
' to stay loaded is shut down, there being no keeper to take it.
' expect: [ovtestkeep boot]
' expect: [ovtestmod boot]
declare sub events alias "tm_events" lib "ovtestmod"
declare sub add alias "tm_add" lib "ovtestkeep"
print add(1, 2), "\n"
' expect: 3
print events(), "\n"
' expect: ovtestkeep:boot ovtestmod:boot 
' expect: [ovtestkeep fini]
' expect: [ovtestkeep keep]
' expect: [ovtestkeep shut]
' expect: [ovtestmod fini]
