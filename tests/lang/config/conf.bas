' Values of the configuration by dotted key, with their kinds kept.
' config: conf.txt
print conf("maxstep") + 1, " ", conf("name"), " ", conf("pi") * 2, "\n"
' expect: 100001 hello 7
print conf("preproc.internal.dbg"), conf("lists.shown"), "\n"
' expect: x3
on error goto missing
print conf("nothing.here")
print "not reached\n"
missing:
print error(), "\n"
' expect: 8
resume branch
branch:
on error goto branchfail
print conf("preproc")
branchfail:
print error(), "\n"
' expect: 8
resume guarded
guarded:
on error goto guardfail
print conf("secret.a")
guardfail:
print error(), "\n"
' expect: 8
resume hidden
hidden:
on error goto hiddenfail
print conf("lists.hidden")
hiddenfail:
print error(), "\n"
' expect: 8
resume done
done:
' Keys match byte for byte: another case is another key.
print conf("LISTS.SHOWN")
' expect runtime error &H8 line 37
