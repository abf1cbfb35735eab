# A folder where the output file would go.
mkdir page.txt
