const THEMES=["github-dark","one-dark","dracula","monokai","tokyo-night","catppuccin-mocha","nord","solarized-dark","gruvbox-dark","github-light","catppuccin-latte","solarized-light","flower","toy","hot-pink","boy-blue","muscle-car","candy","rainbow","vintage-radio"];
const $=s=>document.querySelector(s),$$=s=>[...document.querySelectorAll(s)];
const q=new URLSearchParams(location.search);
const FALLBACK="{{fallback}}";
const CHORD=[[220,"triangle"],[277,"sine"],[330,"sine"],[440,"sine"]],CHORD_GAIN=.05,BIN_GAIN=.06;
const BARS=64,TICK=.03,FOCUS_SECONDS=1500;

/* theme and address */
const themeSel=$("#theme");
themeSel.replaceChildren(...THEMES.map(n=>new Option(n)));
function setTheme(name){
  document.body.dataset.theme=name;
  themeSel.value=name;
  let query="?theme="+encodeURIComponent(name);
  if(q.has("skin"))query+="&skin="+encodeURIComponent(q.get("skin"));
  if(q.has("demo"))query+="&demo";
  history.replaceState(history.state,"",location.pathname+query);
}
setTheme(q.get("theme")||document.body.dataset.theme);
themeSel.onchange=()=>setTheme(themeSel.value);

/* audio graph: media element -> analyser -> band filters -> output */
const audio=document.createElement("audio");
const playBtn=$("#play"),fileIn=$("#file"),speed=$("#speed"),speedVal=$("#speedVal"),track=$("#track");
const bands=bandControls(),entries=$$(".playlist li");
let ctx=null,analyser=null,playing=false,starts=0,demoOsc=[],bin=null,t=0;
function ensureCtx(){
  if(ctx)return;
  const Ctx=window.AudioContext||window.webkitAudioContext;
  ctx=new Ctx();
  analyser=ctx.createAnalyser();
  analyser.fftSize=256;
  window.eqNodes=bands.map((el,i)=>{
    const f=ctx.createBiquadFilter();
    f.type=i==0?"lowshelf":i==bands.length-1?"highshelf":"peaking";
    f.frequency.value=bandFreq(el,i);
    f.gain.value=+el.value;
    return f;
  });
  let node=analyser;
  for(const f of eqNodes){node.connect(f);node=f}
  node.connect(ctx.destination);
  ctx.createMediaElementSource(audio).connect(analyser);
}
function wake(){ensureCtx();ctx.resume()}
// only a refusal of the latest play stops the player: a new source cuts a pending play short too
function play(){
  const n=++starts;
  audio.play().catch(e=>{if(n==starts&&e.name=="NotAllowedError")stopped()});
}
function stopped(){
  playing=false;
  playBtn.textContent="▶";
}
// every new source keeps the speed slider's rate; a replaced local file's object URL is released
function setSource(url){
  if(audio.src.startsWith("blob:"))URL.revokeObjectURL(audio.src);
  audio.src=url;
  audio.playbackRate=+speed.value;
}
function demoTone(){
  ensureCtx();
  stopDemo();
  for(const [hz,type] of CHORD){
    const o=ctx.createOscillator(),g=ctx.createGain();
    o.type=type;o.frequency.value=hz;g.gain.value=CHORD_GAIN;
    o.connect(g);g.connect(analyser);
    o.start();demoOsc.push(o);
  }
}
function stopDemo(){
  for(const o of demoOsc){try{o.stop()}catch(e){}}
  demoOsc=[];
}
function togglePlay(){
  wake();
  playing=!playing;
  playBtn.textContent=playing?"⏸":"▶";
  if(playing){
    if(audio.src&&!audio.error)play();
    // a source that failed starts the marked entry again
    else if(entries.length)playTrack(audio.error&&$(".playlist li.on")||entries[0]);
    else demoTone();
  }else{
    audio.pause();
    stopDemo();
  }
}
function playTrack(li){
  for(const e of entries)e.classList.remove("on");
  li.classList.add("on");
  wake();
  stopDemo();
  audio.onerror=()=>{
    if(audio.dataset.fb)return stopped();
    audio.dataset.fb=1;
    setSource(FALLBACK+li.dataset.src.replace("../",""));
    play();
  };
  delete audio.dataset.fb;
  if(location.protocol.startsWith("http"))audio.crossOrigin="anonymous";
  else audio.removeAttribute("crossorigin");
  setSource(new URL(li.dataset.src,location.href).href);
  audio.loop=false;
  track.textContent=li.dataset.file+" — "+li.textContent.replace("▶ ","");
  playing=true;
  playBtn.textContent="⏸";
  play();
}

/* controls */
playBtn.onclick=togglePlay;
fileIn.onchange=()=>{
  const f=fileIn.files[0];
  if(!f)return;
  // emptied, so that picking the same file again is a change too
  fileIn.value="";
  audio.onerror=stopped;
  setSource(URL.createObjectURL(f));
  track.textContent=f.name;
  filePicked();
};
speed.oninput=()=>{
  audio.playbackRate=+speed.value;
  speedVal.textContent=(+speed.value).toFixed(2)+"×";
};
bands.forEach((el,i)=>el.oninput=()=>{if(window.eqNodes)eqNodes[i].gain.value=+el.value});
for(const el of $$(".fx"))el.oninput=()=>{el.nextElementSibling.textContent=el.value+"%"};
bindChips();
for(const li of entries)li.onclick=()=>playTrack(li);
audio.onended=()=>{
  const i=entries.findIndex(e=>e.classList.contains("on"));
  const next=i<0?entries[0]:entries[i+1];
  if(next)playTrack(next);
  else stopped();
};
const binBtn=$("#binBtn");
if(binBtn)binBtn.onclick=()=>{
  wake();
  if(bin){
    for(const o of bin)o.stop();
    bin=null;
    binBtn.textContent="Start binaural";
    return;
  }
  const carrier=+$("#carrier").value,beat=+$("#beat").value;
  const merger=ctx.createChannelMerger(2);
  bin=[carrier,carrier+beat].map((hz,ear)=>{
    const o=ctx.createOscillator(),g=ctx.createGain();
    o.frequency.value=hz;g.gain.value=BIN_GAIN;
    o.connect(g);g.connect(merger,0,ear);
    o.start();
    return o;
  });
  merger.connect(ctx.destination);
  binBtn.textContent="Stop binaural "+beat+"Hz";
};

/* visualizer: analyser bins while playing, an idle wave otherwise */
const viz=$("#viz"),pen=viz.getContext("2d"),freq=new Uint8Array(128);
function draw(){
  requestAnimationFrame(draw);
  t+=TICK;
  const W=viz.width,H=viz.height,live=analyser&&playing,css=getComputedStyle(document.body);
  const lo=css.getPropertyValue("--a").trim(),hi=css.getPropertyValue("--b").trim();
  pen.clearRect(0,0,W,H);
  if(live)analyser.getByteFrequencyData(freq);
  for(let i=0;i<BARS;i++){
    const v=live?freq[i]/255:.25+.65*Math.abs(Math.sin(2*t+.35*i))*Math.abs(Math.sin(.7*t+.11*i));
    const h=v*H,grad=pen.createLinearGradient(0,H,0,0);
    grad.addColorStop(0,lo);
    grad.addColorStop(1,hi);
    pen.fillStyle=grad;
    pen.fillRect(i*W/BARS+1,H-h,W/BARS-2,h);
  }
}
draw();

/* focus timer and gauge */
const two=n=>String(n).padStart(2,"0");
let sec=FOCUS_SECONDS,timerInt=null;
const timerBtn=$("#timerBtn");
if(timerBtn)timerBtn.onclick=()=>{
  if(timerInt){
    clearInterval(timerInt);
    timerInt=null;
    timerBtn.textContent="Start timer";
    return;
  }
  timerInt=setInterval(()=>{
    sec=Math.max(0,sec-1);
    $("#timer").textContent=two(Math.floor(sec/60))+":"+two(sec%60);
  },1000);
  timerBtn.textContent="Pause timer";
};
const rpm=$("#rpm");
if(rpm)setInterval(()=>{rpm.textContent=118+Math.round(14*Math.sin(t))},300);
