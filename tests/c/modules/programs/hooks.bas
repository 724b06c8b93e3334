' File operations of a module pass through the run's hook table: by default they reach the files;
' with a replaced access check the run may read but no longer write, and names the check refuses
' altogether cannot be read, sized or given a new owner (43).
declare sub mwrite alias "tm_write" lib "ovtestmod"
declare sub mread alias "tm_read" lib "ovtestmod"
declare sub mchown alias "tm_chown" lib "ovtestmod"
declare sub restrict alias "tm_restrict" lib "ovtestmod"
declare sub mremove alias "tm_remove" lib "ovtestmod"
path = "/tmp/orvela_module_hooks_" & mremove("/nonexistent/x") & ".tmp"
print mwrite(path, "first line\nsecond"), "\n"
' expect: 1
print mread(path), "\n"
' expect: first line
restrict
print mwrite(path, "changed"), "\n"
' expect: 0
print mread(path), "\n"
' expect: first line
print mread("no_secret_here.tmp"), "\n"
' expect: undef
' refused: 43 from the owner hook and -1 from the size hook
print mchown("secret.tmp"), "\n"
' expect: 42999
print mremove("secret.tmp"), "\n"
' expect: -1
print mremove(path), mread(path), "\n"
' expect: 0undef
