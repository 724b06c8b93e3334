' A C module loaded through the configured module directories (the first one does not exist):
' arguments unpacked by letter, results made through the support table, the module's own state.
declare sub add alias "tm_add" lib "ovtestmod"
declare sub calls alias "tm_calls" lib "ovtestmod"
declare sub glue alias "tm_join" lib "ovtestmod"
declare sub capitals alias "tm_upper" lib "ovtestmod"
declare sub opt alias "tm_opt" lib "ovtestmod"
declare sub half alias "tm_half" lib "ovtestmod"
declare sub getconf alias "tm_conf" lib "ovtestmod"
declare sub slots alias "tm_slots" lib "ovtestmod"
declare sub aliased alias "tm_alias" lib "ovtestmod"
declare sub events alias "tm_events" lib "ovtestmod"
declare sub handle alias "tm_handle" lib "ovtestmod"
declare sub unload alias "tm_unload" lib "ovtestmod"
print add(2, 3), "\n"
' expect: 5
print add("40", 2), "\n"
' expect: 42
print calls(), "\n"
' expect: 2
print glue("ab", "xyz"), "\n"
' expect: 2:ab|3:xyz
print glue("", 17), "\n"
' expect: 0:|2:17
print capitals("Hello, World"), "\n"
' expect: HELLO, WORLD
print opt(), "\n"
' expect: i=0 z=<>
print opt(7), "\n"
' expect: i=7 z=<>
print opt(7, 8), "\n"
' expect: i=7 z=<8>
print half("skipped", 5), "\n"
' expect: 2.500000e+00
print getconf("greeting"), "\n"
' expect: hello from the configuration
print getconf("nokey"), "\n"
' expect: undef
' every slot of the support table holds the function of its name
print slots(), "\n"
' expect: 0
' a name the library does not export, supplied by its automodu
print aliased(20, 22), "\n"
' expect: 42
print calls(), "\n"
' expect: 3
' after 100 handles one is freed and made again: the freed one comes back
print handle(100), "\n"
' expect: 1
' the module was booted once, though many of its functions were called
print events(), "\n"
' expect: ovtestmod:boot 
' a module cannot be unloaded while its function runs (15); unloading everything then leaves it
' listed (14)
print unload(), "\n"
' expect: 15014
print calls(), "\n"
' expect: 3
' the declaration lines themselves, reached in the flow, do nothing
declare sub late alias "tm_nothing" lib "nosuchmodule"
print "done\n"
' expect: done
