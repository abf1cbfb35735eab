# The output is a hard link to the input.
ln page.htm page.txt
