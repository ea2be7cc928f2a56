/* Both programs of the start-up benchmark take the page's first drawn frame the same
   way: two animation frames after its load has finished. */
#define FIRST_FRAME "await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));"
