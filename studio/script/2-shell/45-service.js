// The service's operations: every request path the page sends to ElevenLabs is built
// here. Ids and names come from the service or the user, so each path or query value
// is percent-encoded and can never step into another path.
const opSeg = encodeURIComponent;

// Query text of the given fields in order; empty and missing values are left out.
function opQuery(fields) {
  return Object.entries(fields)
    .filter(([, v]) => v !== undefined && v !== null && v !== '')
    .map(([k, v]) => opSeg(k) + '=' + opSeg(v)).join('&');
}

const OPS = {
  user: () => '/v1/user',
  subscription: () => '/v1/user/subscription',
  models: () => '/v1/models',
  tts: (voice, fmt) => `/v1/text-to-speech/${opSeg(voice)}?output_format=${opSeg(fmt)}`,
  voiceSettings: (voice) => `/v1/voices/${opSeg(voice)}/settings/edit`,
  sts: (voice, fmt) => `/v1/speech-to-speech/${opSeg(voice)}?output_format=${opSeg(fmt)}`,
  voices: (token) => '/v2/voices?' + opQuery({ page_size: 100, include_total_count: false, next_page_token: token }),
  voicesOld: () => '/v1/voices',
  // filters: search, gender, age, language, use_cases (empty ones are left out)
  shared: (page, sort, filters = {}) => '/v1/shared-voices?' + opQuery({ page_size: 30, page, sort, ...filters }),
  addShared: (owner, voice) => `/v1/voices/add/${opSeg(owner)}/${opSeg(voice)}`,
  design: () => '/v1/text-to-voice/design',
  designOld: () => '/v1/text-to-voice/create-previews',
  saveDesign: () => '/v1/text-to-voice',
  saveDesignOld: () => '/v1/text-to-voice/create-voice-from-preview',
  clone: () => '/v1/voices/add',
  history: (after) => '/v1/history?' + opQuery({ page_size: 25, start_after_history_item_id: after }),
  histAudio: (id) => `/v1/history/${opSeg(id)}/audio`,
};
