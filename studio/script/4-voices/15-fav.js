// Favourites: slim voice records by voice id in the order they were starred, kept in
// storage and independent of the account, so a library voice can be added later.

let favCache = null;

const FAV = {
  get() {
    if (!favCache) {
      const f = LS.json('snl-fav');
      favCache = isRecord(f) ? f : {};
    }
    return favCache;
  },
  has(id) {
    return Object.hasOwn(FAV.get(), id);
  },
  // Rebuilt from entries, so that no voice id can reach the object's prototype.
  toggle(v) {
    const had = FAV.has(v.voice_id);
    const entries = Object.entries(FAV.get()).filter(([id]) => id !== v.voice_id);
    if (!had) entries.push([v.voice_id, slim(v)]);
    favCache = Object.fromEntries(entries);
    LS.set('snl-fav', JSON.stringify(favCache));
  },
};
