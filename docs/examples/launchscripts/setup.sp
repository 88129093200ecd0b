demo.from.sp=a value with blanks, "quotes" and $HOME
demo.home=@JVM_HOME@
this line has no equals sign
