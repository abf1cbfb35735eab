# The output reached from the input through "sub/..".
mkdir sub && printf %s "$OLD" >notes.txt
