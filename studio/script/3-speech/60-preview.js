// The chosen voice's sample on the voice card; made after the player exists. It asks
// for the address at each fresh start, and setVoice makes it forget the old one.
const curPl = player($('curPlay'), () => (VOICE && VOICE.preview_url) || null);
