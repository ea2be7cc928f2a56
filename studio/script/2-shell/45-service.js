// The service's operations: every request path the page sends to ElevenLabs is built
// here. Ids and names come from the service or the user, so each path or query value
// is percent-encoded and can never step into another path.
const enc = encodeURIComponent;

// Query text of the given fields in order; empty and missing values are left out.
function qs(fields) {
  return Object.entries(fields)
    .filter(([, v]) => v !== undefined && v !== null && v !== '')
    .map(([k, v]) => enc(k) + '=' + enc(v)).join('&');
}

const OPS = {
  user: () => '/v1/user',
  subscription: () => '/v1/user/subscription',
  models: () => '/v1/models',
  tts: (voice, fmt) => `/v1/text-to-speech/${enc(voice)}?output_format=${enc(fmt)}`,
  voiceSettings: (voice) => `/v1/voices/${enc(voice)}/settings/edit`,
  sts: (voice, fmt) => `/v1/speech-to-speech/${enc(voice)}?output_format=${enc(fmt)}`,
  voices: (token) => '/v2/voices?' + qs({ page_size: 100, include_total_count: false, next_page_token: token }),
  voicesOld: () => '/v1/voices',
  // filters: search, gender, age, language, use_cases (empty ones are left out)
  shared: (page, sort, filters = {}) => '/v1/shared-voices?' + qs({ page_size: 30, page, sort, ...filters }),
  addShared: (owner, voice) => `/v1/voices/add/${enc(owner)}/${enc(voice)}`,
  design: () => '/v1/text-to-voice/design',
  designOld: () => '/v1/text-to-voice/create-previews',
  saveDesign: () => '/v1/text-to-voice',
  saveDesignOld: () => '/v1/text-to-voice/create-voice-from-preview',
  clone: () => '/v1/voices/add',
  history: (after) => '/v1/history?' + qs({ page_size: 25, start_after_history_item_id: after }),
  histAudio: (id) => `/v1/history/${enc(id)}/audio`,
};
