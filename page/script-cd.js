/* generations C and D: every eqin control with its own frequency; a file picked while playing plays at once */
function bandControls(){return $$(".eqin")}
function bandFreq(el){return +el.dataset.freq}
function filePicked(){
  if(playing)play();
  else togglePlay();
}
// a preset sets the first three bands; further bands go to 0 dB so that a preset sounds the same on every page
function bindChips(){
  const presets=new Map([["Flat",[0,0,0]],["Bass+",[9,2,-2]],["Vocal",[-3,7,3]],["Club",[8,0,6]],["Night",[-6,-2,-8]],["Bright",[-2,3,9]]]);
  for(const chip of $$(".chip"))chip.onclick=()=>{
    const gains=presets.get(chip.dataset.preset);
    if(!gains)return;
    bands.forEach((el,i)=>{
      el.value=i<gains.length?gains[i]:0;
      if(window.eqNodes)eqNodes[i].gain.value=+el.value;
    });
  };
}
