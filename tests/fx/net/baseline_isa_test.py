"""The executor library keeps the x86-64 baseline outside its wide kernels: every function whose code
uses AVX encodings (VEX or EVEX mnemonics, ymm, zmm or mask registers) belongs to the AVX2 or AVX-512
kernels by its name. An out-of-line copy of a shared inline helper compiled for AVX would fail here:
the linker could pick it for the SSE2 path, and a CPU without AVX would fault.

  baseline_isa_test.py OBJDUMP LIBRARY
"""

import re
import subprocess
import sys

WIDE_NAMES = re.compile(r"_avx2\b|_avx512\b|Avx2Vec|Avx512Vec")
AVX_CODE = re.compile(r"\t(v[a-z0-9]+)\b|%[yz]mm\d|%k[0-7]\b")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")


def main():
    objdump, library = sys.argv[1:3]
    listing = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", library], check=True, capture_output=True,
                             text=True).stdout
    function, wide_functions, offenders = None, 0, set()
    for line in listing.splitlines():
        match = FUNCTION.match(line)
        if match:
            function = match.group(1)
            wide_functions += bool(WIDE_NAMES.search(function))
        elif function and AVX_CODE.search(line) and not WIDE_NAMES.search(function):
            offenders.add(function)
    for name in sorted(offenders):
        print("AVX code outside the wide kernels: %s" % name)
    if wide_functions == 0:
        print("no wide kernels found in %s" % library)
        return 1
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main())
