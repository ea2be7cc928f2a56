// The file choosers the page's own file inputs open with a real click: a recording's
// drop zone (one file) and the clone view's (several), each as shown, then closed.
await until('the studio', () => !document.getElementById('app').hidden);
const chooser = async (view, drop) => {
  document.querySelector(`.nav[data-v=${view}]`).click();
  await probe({ click: middle(await until('the drop zone', () => document.getElementById(drop))) });
  const shown = await until('the file chooser', () => menus({ fileChooser: true }));
  await probe({ keys: ['Escape'] });
  await until('the chooser to close', async () => (await menus({ fileChooser: true })) === null);
  return shown;
};
return { recording: await chooser('sts', 'sDrop'), samples: await chooser('clone', 'cDrop') };
