// Stores what an earlier session of the studio would have left: the ElevenLabs key of
// the loopback fake.
const key = 'sk_bench0123456789abcdef0123456789abcdef0123456789ab';
localStorage.setItem('fw-api-keys', JSON.stringify([{ id: 'k1', p: 'elevenlabs', key, label: 'ElevenLabs' }]));
return 'seeded';
