# What both benchmarks share: instruction counts from callgrind, which the
# noise of a shared machine does not move as it moves wall times. Sourced.

# The instructions that one run of the command executes, in all of its code
# (the dynamic loader and the libraries included). Its output is dropped.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : //p'
}

# "12.3 M" for an instruction count.
millions() { awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'; }

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
