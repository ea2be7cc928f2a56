# Produces the desktop script exactly as the build does: configure_file with @ONLY.
configure_file(${IN} ${OUT} @ONLY)
