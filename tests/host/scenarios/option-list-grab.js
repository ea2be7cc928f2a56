// The key form's platform select clicked while another program holds the keyboard, so
// its list cannot show; then clicked again once the keyboard is free, as a user tries again.
// Answers the list while held (null: none), and whether the second click opened it.
await until('the key form', () => document.querySelector('select.kp'));
await sleep(300);
const sel = document.querySelector('select.kp');
if (!(await probe({ holdKeyboard: true }))) throw new Error('the keyboard could not be held');
await probe({ click: middle(sel) });
await sleep(1000);
const whileHeld = await menus({ optionList: true });
await probe({ holdKeyboard: false });
await probe({ click: middle(sel) });
let opened = true;
await until('the list after the keyboard came free', () => menus({ optionList: true }), 5000).catch(() => {
  opened = false;
});
// An open list keeps the window from closing; a key pressed before the list took the
// keyboard would be lost, so Escape until it is gone.
if (opened)
  await until('the list to close', async () => {
    await probe({ keys: ['Escape'] });
    await sleep(200);
    return (await menus({ optionList: true })) === null;
  });
return { whileHeld, opened };
