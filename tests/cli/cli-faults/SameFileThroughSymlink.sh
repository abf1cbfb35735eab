# The output is a symbolic link to the input.
ln -s page.htm page.txt
