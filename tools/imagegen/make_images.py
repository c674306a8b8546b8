import sys, os
os.makedirs(sys.argv[1], exist_ok=True)
for n in ["align.bmp","streaky.bmp","aligned.bmp","clean.bmp","services.ico"]:
    open(os.path.join(sys.argv[1], n), "wb").close()
