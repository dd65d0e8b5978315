# The limits of every libFuzzer run of the fuzz build, the campaigns' and the
# minimisation's alike, so that an input that fails a campaign by its memory or its time
# fails the same way while it is shrunk (sourced, not run).
#
# A single allocation above 1 GB counts as a failure (a picture at the loaders' pixel bound
# needs 256 MB, and its checked conversion as much again), and so does an input that takes
# longer than 30 s or a process that grows past 2.5 GB.
qz_fuzz_limits=(-timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=1024)
