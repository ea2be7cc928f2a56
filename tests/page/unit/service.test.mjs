// Request paths: values from the service or the user never change the path.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, evalIn } from './page-scope.mjs';

const OPS = evalIn(loadPage(['2-shell/45-service.js']), 'OPS');

test('ids and names are percent-encoded into one path segment', () => {
  const evil = '../../v1/user?x=1#y';
  const e = '..%2F..%2Fv1%2Fuser%3Fx%3D1%23y';
  const cases = [
    [OPS.tts(evil, 'mp3_44100_128'), `/v1/text-to-speech/${e}?output_format=mp3_44100_128`],
    [OPS.sts('a b', 'pcm_44100'), '/v1/speech-to-speech/a%20b?output_format=pcm_44100'],
    [OPS.voiceSettings(evil), `/v1/voices/${e}/settings/edit`],
    [OPS.addShared('own/er', evil), `/v1/voices/add/own%2Fer/${e}`],
    [OPS.histAudio(evil), `/v1/history/${e}/audio`],
    [OPS.history(), '/v1/history?page_size=25'],
    [OPS.history('h&page_size=1'), '/v1/history?page_size=25&start_after_history_item_id=h%26page_size%3D1'],
    [OPS.voices(), '/v2/voices?page_size=100&include_total_count=false'],
    [OPS.voices('t=2&x'), '/v2/voices?page_size=100&include_total_count=false&next_page_token=t%3D2%26x'],
    [OPS.shared(0, 'trending'), '/v1/shared-voices?page_size=30&page=0&sort=trending'],
    [OPS.shared(2, 'created_date', { search: 'warm & tief', gender: '', age: 'old', language: undefined }),
      '/v1/shared-voices?page_size=30&page=2&sort=created_date&search=warm%20%26%20tief&age=old'],
  ];
  for (const [path, want] of cases) assert.equal(path, want);
});
