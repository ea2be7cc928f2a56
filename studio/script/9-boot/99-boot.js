// Last statement of the page script: every section's handlers are attached by now.
start();
